// The document may use the spectral folder: this include is in order.
#pragma once

#include "spectral/SpectrumView.h"
