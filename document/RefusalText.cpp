/*
 * Turns a line the reader traced when refusing a file into an explanation for the user by looking
 * for a known fragment in it. Each fragment in the table is paired with its explanation. The first
 * pair in table order whose fragment occurs anywhere in the line wins. A line that matches none
 * comes back as it was traced, without its line ends.
 */
#include "document/RefusalText.h"

#include <array>
#include <utility>

namespace {

// Each refusal line of the reader, by a fragment that only it holds.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> EXPLANATIONS{{
    {"Invalid file extension", "Only recordings are read: .wav files (the name must end in \".wav\", in lower case, "
                               "and the file must hold at least the 44 bytes of a .wav header), SigMF recordings and "
                               "raw I/Q files (.cf32, .cs16, .cs8, .cu8, .raw)."},
    {"NumChannels is 0", "The header says the recording has no channels."},
    {"(NOT RIFF)", "The file does not begin as a RIFF file, so it is not a .wav recording."},
    {"(Not WAVE)", "The file is a RIFF file but not a WAVE (.wav) recording."},
    {"does not match ChunkSize", "The file's length differs from the length its header gives: it was cut short, "
                                 "or something was added after it was written."},
    {"No 'data' block", "No sample data was found: the header has no \"data\" chunk where the samples should begin."},
    {"smaller than the data subchunk size", "The file ends before all the samples its header announces."},
    {"more than 2 channels", "The recording has more than two channels; only one real channel or two I/Q channels "
                             "are read."},
    {"but storage size is", "The header's bits per sample do not match the bytes each sample takes."},
    {"(not 16 / 24 bits)", "Only 8-, 16-, 24- and 32-bit integer samples are read."},
    {"float format but not 32 bits", "Only 32-bit float samples are read."},
    {"compressed format", "The samples are compressed or in the extensible format; only plain integer or float "
                          "samples are read."},
    {"sample rate is 0", "The header gives a sample rate of 0."},
    {"Not enough memory", "There is not enough memory for the samples; a smaller \"Max file length\" reads less."},
}};

} // namespace

std::string PlainRefusal(std::string_view readerLine)
{
    // Strips every trailing newline, so a line ending in "\n\n" and the bare line are treated
    // alike, and an unknown line is returned without its line end.
    while (!readerLine.empty() && readerLine.back() == '\n')
        readerLine.remove_suffix(1);
    // The search is for a substring anywhere in the line, so other words can surround the
    // fragment; if two fragments occur, the one earlier in the table decides.
    for (const auto& [fragment, explanation] : EXPLANATIONS)
        if (readerLine.find(fragment) != std::string_view::npos)
            return std::string(explanation);
    // No fragment matched: the reader's own wording is the best text there is.
    return std::string(readerLine);
}
