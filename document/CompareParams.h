// "Compare Spectra": a confirmation whose OK button reads "Compare". With more than two
// recordings open it also asks which two to compare.
#pragma once

#include <string>
#include <vector>

class CompareParams {
public:
    static constexpr int DIALOG_ID = 316;
    static constexpr const char* CAPTION = "Compare Spectra";

    // Filled before the dialog shows: the names of the recordings open, in the order read.
    std::vector<std::string> m_recordings;
    // Indices into m_recordings of the two compared ("Here" and "There"; m_second may be -1
    // for none). With more than two recordings the dialog must pick: -1 until it does.
    int m_first = 0;
    int m_second = 1;

    // Sets the list and the picks a dialog starts from: the first two, or no pick at all when
    // there are more than two to choose from.
    void Offer(std::vector<std::string> recordings);
    // True when the picks name one or two different recordings of the list.
    bool PicksAreValid() const;
};
