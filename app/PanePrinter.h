// Printing and print preview of one pane through the same painter as the screen.
#pragma once

class CQuorvaneView;
class QPrinter;

// Paints the pane's graph onto one page of `printer`; false when the printer failed or the
// pane shows no graph (the page stays blank then).
bool PrintPane(CQuorvaneView& view, QPrinter& printer);
