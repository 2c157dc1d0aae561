#include "symbol/SymbolAnalysis.h"

#include <algorithm>

SymbolAnalysis::SymbolAnalysis(Graph* sweepGraph, Graph* ceGraph, int channelCount, double symWidth,
                               ChannelSpan source, double centreFrequency)
    : m_sweepGraph(sweepGraph),
      m_ceGraph(ceGraph),
      // The copies exist for at most two channels, and never for more than the source has.
      m_channelCount(std::clamp(channelCount, 0, std::min(MAX_ANALYSED_CHANNELS, static_cast<int>(source.size())))),
      m_symWidth(symWidth),
      m_source(source),
      m_centreFrequency(centreFrequency)
{
}
