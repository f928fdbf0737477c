// How assistive tools see the shared controls: the rows of a CheckList as checkable list items
// whose toggle action ticks them, and the HelpLink as a link with a press action.
#pragma once

namespace desktop {

// Registers the accessibility factory for CheckList and HelpLink; called by their constructors
// before any assistive tool can ask for them. Safe to call any number of times.
void install_accessibility();

}  // namespace desktop
