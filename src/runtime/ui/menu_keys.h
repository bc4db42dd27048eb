#pragma once

class QMenuBar;

// The keyboard's way into a menu bar, as the platform's desktops give it: Alt pressed and
// released alone, or F10, puts the bar into keyboard mode with its first item marked; the
// arrow keys walk the items and their menus, Enter or Down opens or runs the marked one, Esc
// leaves and gives the focus back. The captions stay as they are: no mnemonic is needed.
namespace menu_keys {

void enable(QMenuBar *bar);

} // namespace menu_keys
