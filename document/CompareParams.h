// "Compare Spectra": a confirmation with no values; its OK button reads "Compare".
#pragma once

class CompareParams {
public:
    static constexpr int DIALOG_ID = 316;
    static constexpr const char* CAPTION = "Compare Spectra";
};
