// The graphs of the symbol analysis, built from what it returned (SymbolOutcome): the PPM
// sweep, the fold of the cyclic extensions and the FFT-based correlation. Each fills a fresh
// graph; the outcome is only read.
#pragma once

class Graph;
struct RateChoice;
struct SymbolOutcome;

// Each channel's first sweep (score in % over ppm), a line at 0 ppm for every noise
// measurement so far, the line at the rate in use (rate.m_pickedPpm, the rate the sweep or a
// click picked, in magenta) and, when the reader corrected the sample rate, a warning title.
void BuildSweepGraph(Graph& graph, const SymbolOutcome& outcome, const RateChoice& rate);

// The last noise measurement's fold (two extended symbols, in degrees, scaled to 100%) with
// its rate in the title. markPlateau marks where the cyclic extension's plateau belongs,
// when the run's sweep placed it.
void BuildFoldGraph(Graph& graph, const SymbolOutcome& outcome, bool markPlateau);

// The real and imaginary cross-spectrum of the last FFT-based correlation over the phase
// advance per sample (-180 to +180 degrees), with its rotation marked and, in the title, the
// rotation the LO shows at the rate in use.
void BuildFftCorrelationGraph(Graph& graph, const SymbolOutcome& outcome);
