/*
 * Keeps each document on at most one recording list: a document's m_listedIn names the list
 * holding it, and Add, Remove and Clear change it together with the vector.
 */
#include "document/Workspace.h"

#include "document/QuorvaneDoc.h"

#include <algorithm>

RecordingList::~RecordingList()
{
    Clear();
}

void RecordingList::Add(CQuorvaneDoc& doc)
{
    if (doc.m_listedIn == this)
        return;
    // Taking the document off its old list first keeps two lists from holding the same pointer.
    if (doc.m_listedIn)
        doc.m_listedIn->Remove(doc);
    m_documents.push_back(&doc);
    doc.m_listedIn = this;
}

void RecordingList::Remove(CQuorvaneDoc& doc)
{
    if (doc.m_listedIn != this)
        return;
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), &doc), m_documents.end());
    doc.m_listedIn = nullptr;
}

void RecordingList::Clear()
{
    for (CQuorvaneDoc* doc : m_documents)
        doc->m_listedIn = nullptr;
    m_documents.clear();
}

Workspace::Workspace()
{
    m_lastGenParams.m_sampleRateKHz = 0.0;
}
