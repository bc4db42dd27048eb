#pragma once

class DataWindowControl;
namespace dw {
class DataStore;
}

// The print entry points. Each previews a private copy of the DataWindow (its definition as
// it stands, with what modify changed, and its full state); the DataWindow itself is only read.
// `adw_data` is never null.

// Opens the modal preview and returns once it has closed: true when the user printed from it.
bool gf_dw_printpreview(DataWindowControl *adw_data);
bool gf_dw_printpreview(dw::DataStore *adw_data);

// Opens the modeless preview and returns at once.
void gf_dw_printpreview_popup(DataWindowControl *adw_data);
void gf_dw_printpreview_popup(dw::DataStore *adw_data);
