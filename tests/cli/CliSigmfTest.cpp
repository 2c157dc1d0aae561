// analyze --sigmf: metadata beside the recording that the SigMF schema accepts (its
// required fields and the types of every core field written), that this reader reads back
// to the same analysis, and that never replaces a recording or its own metadata.
#include "CliRun.h"

#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using Json = nlohmann::json;

// Maps a JSON Schema type name onto the matching nlohmann check; "integer" also passes "number",
// and a type name not listed here passes.
bool HasType(const Json& value, const std::string& type)
{
    if (type == "string")
        return value.is_string();
    if (type == "integer")
        return value.is_number_integer();
    if (type == "number")
        return value.is_number();
    if (type == "boolean")
        return value.is_boolean();
    if (type == "array")
        return value.is_array();
    if (type == "object")
        return value.is_object();
    return true;
}

// The schema's required keys and the types, bounds and patterns of the properties it
// names, checked on one object; fields of other namespaces are left alone, as SigMF allows.
void ExpectConforms(const Json& object, const Json& schema, const std::string& where)
{
    // ASSERT ends this check at once, since the key lookups below need an object.
    ASSERT_TRUE(object.is_object()) << where;
    for (const Json& key : schema.value("required", Json::array()))
        EXPECT_TRUE(object.contains(key.get<std::string>())) << where << " lacks " << key;
    const Json properties = schema.value("properties", Json::object());
    for (const auto& [key, value] : object.items()) {
        if (!properties.contains(key)) {
            // A key the schema does not list may belong to another namespace, such as quorvane:,
            // but must not start with "core:".
            EXPECT_EQ(key.rfind("core:", 0), std::string::npos) << where << ": " << key << " is not a core field";
            continue;
        }
        const Json& rule = properties.at(key);
        if (rule.contains("type")) {
            EXPECT_TRUE(HasType(value, rule.at("type").get<std::string>())) << where << ": " << key;
        }
        // Bounds are checked only on numbers, since a wrong type is already reported above.
        if (rule.contains("minimum") && value.is_number()) {
            EXPECT_GE(value.get<double>(), rule.at("minimum").get<double>()) << where << ": " << key;
        }
        if (rule.contains("maximum") && value.is_number()) {
            EXPECT_LE(value.get<double>(), rule.at("maximum").get<double>()) << where << ": " << key;
        }
        if (rule.contains("pattern") && value.is_string()) {
            // regex_search passes when the pattern matches anywhere in the string.
            EXPECT_TRUE(std::regex_search(value.get<std::string>(), std::regex(rule.at("pattern").get<std::string>())))
                << where << ": " << key;
        }
    }
}

} // namespace

TEST(CliSigmf, WrittenMetadataConformsAndReadsBackToTheSameAnalysis)
{
    const std::filesystem::path schemaPath = std::filesystem::path(QUORVANE_TESTDATA_DIR) / "sigmf" / "sigmf-schema.json";
    // The schema is read from the test data folder; without it the test is skipped, not failed.
    if (!std::filesystem::exists(schemaPath))
        GTEST_SKIP() << "shared/testdata/sigmf is not beside the checkout";
    const Json schema = Json::parse(ReadWholeFile(schemaPath));
    TempFolder folder;
    const std::string wav = (folder / "rec.wav").string();
    // 1000 kHz for 1 s gives the 1e6 sample rate and the 1000000 samples the annotation must
    // cover.
    ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 1000 --time 1 --ppm 7").code, 0);
    const std::string wavBytes = ReadWholeFile(wav);
    const CliRun run = RunCli(folder, "analyze " + wav + " --sigmf --json " + (folder / "a.json").string());
    ASSERT_EQ(run.code, 0) << run.err;
    // --sigmf writes metadata beside the recording and leaves the recording's bytes as they were.
    EXPECT_EQ(ReadWholeFile(wav), wavBytes) << "the recording was written to";

    const Json meta = ReadSummary(folder / "rec.sigmf-meta");
    ASSERT_TRUE(meta.is_object());
    // The top level, the global object and each capture and annotation item are checked, each
    // against its own part of the schema.
    ExpectConforms(meta, schema, "top");
    const Json& properties = schema.at("properties");
    ExpectConforms(meta.at("global"), properties.at("global"), "global");
    for (const char* list : {"captures", "annotations"})
        for (const Json& item : meta.at(list))
            ExpectConforms(item, properties.at(list).at("items"), list);

    const Json& global = meta.at("global");
    EXPECT_EQ(global.at("core:dataset"), "rec.wav");
    // Stereo 16-bit frames are described as complex 16-bit little-endian samples.
    EXPECT_EQ(global.at("core:datatype"), "ci16_le");
    EXPECT_EQ(global.at("core:sample_rate"), 1e6);
    // The samples start right after the "data" chunk's 4-byte ID and 4-byte size, so the header
    // bytes are that offset plus 8.
    EXPECT_EQ(meta.at("captures").at(0).at("core:header_bytes"), wavBytes.find("data") + 8);
    const Json& annotation = meta.at("annotations").at(0);
    const Json summary = ReadSummary(folder / "a.json");
    EXPECT_EQ(annotation.at("core:label"), "xDSL");
    EXPECT_EQ(annotation.at("core:sample_start"), 0);
    EXPECT_EQ(annotation.at("core:sample_count"), 1000000);
    // The edges are those of the xDSL the analysis found; the generated recording's centre is
    // unknown, so they are offsets from it, and the band plan is left off its spectrum.
    const Json& bands = summary.at("analysis").at("xdsl_bands");
    ASSERT_FALSE(bands.empty()) << summary.at("analysis");
    for (const Json& band : bands) {
        EXPECT_EQ(band.at("absolute"), false);
        EXPECT_EQ(band.at("bands"), Json::array());
        EXPECT_LT(band.at("low_hz").get<double>(), band.at("high_hz").get<double>());
        // The edges are offsets from an unknown centre, so at 1 MHz they must lie within ±500 kHz.
        EXPECT_GE(band.at("low_hz").get<double>(), -500000.0);
        EXPECT_LE(band.at("high_hz").get<double>(), 500000.0);
        EXPECT_GE(band.at("tones").get<int>(), 10);
    }
    // One annotation spans all bands found, from the lowest edge of the first to the highest edge
    // of the last.
    EXPECT_EQ(annotation.at("core:freq_lower_edge"), bands.front().at("low_hz"));
    EXPECT_EQ(annotation.at("core:freq_upper_edge"), bands.back().at("high_hz"));
    const Json& spectrum = summary.at("graphs").at(0);
    EXPECT_EQ(spectrum.at("role"), "spectrum");
    EXPECT_EQ(spectrum.at("band_labels"), Json::array());
    // No band labels, but one shaded span for each band found.
    EXPECT_EQ(spectrum.at("shaded_spans").size(), bands.size());
    // The quorvane: fields copy the JSON summary's values exactly.
    EXPECT_EQ(annotation.at("quorvane:xdsl_share_percent"), summary.at("analysis").at("xdsl_share_percent"));
    EXPECT_EQ(annotation.at("quorvane:xdsl_ratio_db"), summary.at("analysis").at("xdsl_db"));
    EXPECT_EQ(annotation.at("quorvane:xdsl_share_uncertainty_percent"),
              summary.at("analysis").at("xdsl_share_uncertainty_percent"));
    EXPECT_FALSE(global.contains("quorvane:xdsl_detected")) << "xDSL was found";
    // The headline rate error, with where it came from.
    const Json& analysis = summary.at("analysis");
    ASSERT_FALSE(analysis.at("rate_error_ppm").is_null());
    EXPECT_EQ(annotation.at("quorvane:rate_error_ppm"), analysis.at("rate_error_ppm"));
    EXPECT_EQ(annotation.at("quorvane:rate_error_source"), analysis.at("rate_error_source"));
    // An uncertainty is written only when the rate error comes from the refined estimate, which is
    // then the headline value.
    if (analysis.at("rate_error_source") == "refined") {
        EXPECT_EQ(annotation.at("quorvane:rate_error_uncertainty_ppm"), analysis.at("rate_error_uncertainty_ppm"));
        EXPECT_EQ(analysis.at("rate_error_ppm"), analysis.at("ppm_refined"));
    } else {
        EXPECT_FALSE(annotation.contains("quorvane:rate_error_uncertainty_ppm"));
    }

    // The metadata opens the recording again, through its header bytes.
    const CliRun again = RunCli(folder, "analyze " + (folder / "rec.sigmf-meta").string() + " --json " +
                                            (folder / "b.json").string());
    ASSERT_EQ(again.code, 0) << again.err << again.out;
    EXPECT_NE(again.out.find("OK, SigMF ci16_le I/Q samples\n"), std::string::npos);
    const Json reread = ReadSummary(folder / "b.json");
    // Reading through the metadata must give the same analysis: the share within 0.01 percent, the
    // rate error exactly.
    EXPECT_NEAR(reread.at("analysis").at("xdsl_share_percent").get<double>(),
                summary.at("analysis").at("xdsl_share_percent").get<double>(), 0.01);
    EXPECT_EQ(reread.at("analysis").at("ppm"), summary.at("analysis").at("ppm"));
}

// A recording in which no xDSL was found has no annotation calling anything "xDSL"; the
// global object says what was looked for and how little would have been seen.
TEST(CliSigmf, NoXdslFoundWritesNoXdslAnnotation)
{
    TempFolder folder;
    const std::string wav = (folder / "noise.wav").string();
    // At -60 dB the generated xDSL is too weak for detection, so the recording is mostly noise.
    ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 1000 --time 1 --vdsl-db -60").code, 0);
    const CliRun run = RunCli(folder, "analyze " + wav + " --sigmf --json " + (folder / "a.json").string());
    ASSERT_EQ(run.code, 0) << run.err;
    const Json analysis = ReadSummary(folder / "a.json").at("analysis");
    // ASSERT stops here if xDSL was found, since the metadata checks below assume it was not.
    ASSERT_EQ(analysis.at("xdsl_detected"), false) << analysis;
    ASSERT_TRUE(analysis.at("xdsl_share_detection_limit_percent").is_number()) << analysis;
    const Json meta = ReadSummary(folder / "noise.sigmf-meta");
    ASSERT_TRUE(meta.is_object());
    for (const Json& annotation : meta.at("annotations"))
        EXPECT_NE(annotation.value("core:label", ""), "xDSL") << annotation;
    const Json& global = meta.at("global");
    EXPECT_EQ(global.at("core:dataset"), "noise.wav");
    // Instead of an annotation, the global object records that nothing was found and the detection
    // limit from the summary.
    EXPECT_EQ(global.at("quorvane:xdsl_detected"), false);
    EXPECT_EQ(global.at("quorvane:xdsl_share_detection_limit_percent"), analysis.at("xdsl_share_detection_limit_percent"));
    // It still opens the recording.
    const CliRun again = RunCli(folder, "analyze " + (folder / "noise.sigmf-meta").string());
    ASSERT_EQ(again.code, 0) << again.err << again.out;
}

TEST(CliSigmf, WhatSigmfCannotDescribeOrWouldReplaceIsNotWritten)
{
    TempFolder folder;
    std::vector<int32_t> values;
    // Each 16-bit sample shifted left by 8 bits gives 24-bit samples, for which the code finds no
    // SigMF datatype.
    for (int16_t v : Frames(4000))
        values.push_back(v * 256);
    folder.Write("deep.wav", WavBuilder().Samples24(values).Bytes());
    const std::string meta = R"({"global": {"core:datatype": "ci16_le", "core:sample_rate": 1000000,
        "core:version": "1.2.0"}, "captures": [], "annotations": []})";
    folder.Write("own.sigmf-meta", meta);
    // Only the sample bytes, with no WAV header, form the data file beside the metadata.
    folder.Write("own.sigmf-data", WavBuilder().Samples16(Frames(4000)).data);
    struct Case {
        const char* file;
        const char* reason;
    };
    // Both refusals are errors with code 1: 24-bit samples, and a recording opened through its own
    // SigMF metadata.
    for (const Case& c : {Case{"deep.wav", "--sigmf: SigMF has no datatype for the samples of deep.wav"},
                          Case{"own.sigmf-meta", "--sigmf: a SigMF recording keeps the metadata it came with"}}) {
        const CliRun run = RunCli(folder, std::string("analyze ") + (folder / c.file).string() + " --sigmf");
        EXPECT_EQ(run.code, 1) << c.file;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    // No metadata was written for the 24-bit file.
    EXPECT_FALSE(std::filesystem::exists(folder / "deep.sigmf-meta"));
    // The recording's own metadata is left byte for byte as written.
    EXPECT_EQ(ReadWholeFile(folder / "own.sigmf-meta"), meta);
}
