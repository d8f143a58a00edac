/*
 * Only the defaulted constructor and destructor; LookAndFeel_V4 does all the drawing.
 */
#include "ui/LookAndFeelLabel.h"

namespace zozavodi
{
LookAndFeelLabel::LookAndFeelLabel() = default;
LookAndFeelLabel::~LookAndFeelLabel() = default;
} // namespace zozavodi
