// Controls that a wheel turn must not change.
#pragma once

class QWidget;

namespace desktop {

// A wheel turn over the widget (such as a language menu, which would switch the language and
// save it) is passed to its parent, as if the widget weren't there: a surrounding scroll area
// scrolls, the widget keeps its value.
void ignore_wheel(QWidget* widget);

}  // namespace desktop
