# The folders of the code from the bottom up, and for each the folders it may use. This is
# the one place the order is written down: quorvane_add_layer() links each folder's library
# to exactly these, and the include check (CheckIncludes.cmake, run as a test) fails on any
# #include that reaches past them. A folder never uses one above it.
#
#   app/  cli/                 the desktop program and the command-line tool
#   export/                    what both leave behind: images, JSON summary, CSV of a graph
#   graphs/qt/                 graphs drawn through QPainter into screens, PNG and SVG
#   document/                  CQuorvaneDoc, recording files, parameter sets
#   plots/                     the graphs of the analysis, built from the values it returns
#   generator/                 synthetic DMT and CW recordings
#   symbol/                    symbol analysis: correlator, sweep, noise measurement
#   spectral/                  FFT, spectra, suppression
#   recording/                 the readers of every recording form, the .wav writer
#   graphs/  calibration/      graph model and painter; calibration curves
#   samples/                   sample channels and allocation
#   platform/                  console, archives, files, dialogs
set(QUORVANE_LAYERS platform samples calibration graphs recording spectral symbol generator plots document graphs/qt export cli app)

set(QUORVANE_USES_platform "")
set(QUORVANE_USES_samples platform)
set(QUORVANE_USES_calibration platform)
set(QUORVANE_USES_graphs platform)
# A recording holds its calibration curves, looked up beside the file it came from.
set(QUORVANE_USES_recording calibration samples platform)
set(QUORVANE_USES_spectral calibration samples platform)
set(QUORVANE_USES_symbol spectral samples platform)
set(QUORVANE_USES_generator symbol samples platform)
set(QUORVANE_USES_plots graphs spectral symbol calibration samples platform)
set(QUORVANE_USES_document plots generator symbol spectral recording calibration graphs samples platform)
set(QUORVANE_USES_graphs/qt graphs platform)
set(QUORVANE_USES_export document recording graphs/qt graphs platform)
set(QUORVANE_USES_cli export document recording graphs/qt graphs platform)
set(QUORVANE_USES_app export document recording graphs/qt graphs platform)

# What each test folder exercises, where that is more than the folder of its name: tests
# may include these folders and everything below them.
set(QUORVANE_TESTS_graphs graphs graphs/qt)     # the painter on screen surfaces too
set(QUORVANE_TESTS_symbol symbol generator plots) # cross-checks against generated recordings; the graphs of a run
set(QUORVANE_TESTS_robustness document)
set(QUORVANE_TESTS_fuzz document)
set(QUORVANE_TESTS_bench document graphs/qt)
set(QUORVANE_TESTS_snapshot export)                  # reports of a set of recordings, to compare builds

# The libraries' names: quorvane_<folder>, with graphs/qt as quorvane_graphs_qt.
function(quorvane_layer_target folder out)
  string(REPLACE "/" "_" name "quorvane_${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# quorvane_link_layer(<target> <folder>): links a target to the libraries of the folders
# that <folder> uses, and nothing else of ours.
function(quorvane_link_layer target folder)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(used ${QUORVANE_USES_${folder}})
    quorvane_layer_target(${used} usedTarget)
    target_link_libraries(${target} PUBLIC ${usedTarget})
  endforeach()
  target_link_libraries(${target} PRIVATE quorvane_warnings)
endfunction()

# quorvane_add_layer(<folder> <sources>...): the folder's static library.
function(quorvane_add_layer folder)
  quorvane_layer_target(${folder} target)
  add_library(${target} STATIC ${ARGN})
  quorvane_link_layer(${target} ${folder})
endfunction()
