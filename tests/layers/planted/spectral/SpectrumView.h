// A spectral header that reaches up into the document: the layer check must refuse it.
#pragma once

#include "document/ViewParams.h"
#include "samples/SampleChannel.h"
