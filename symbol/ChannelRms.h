// Root mean square of every sample of a channel, in sample units.
#pragma once

class SampleChannel;

// 0 for a channel without samples.
double ChannelRms(const SampleChannel& channel);
