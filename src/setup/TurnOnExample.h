#pragma once

class QWidget;

namespace qf {

class PlainLabel;

// The two explaining blocks of the analytics turn-on view.

// "Apple's rule": why the user runs the command and not us.
QWidget* ruleBlock(QWidget* parent);

// "Without it": what a release looks like with sales alone. `hint` receives the label of the
// caption's hint, which names the apps that are off.
QWidget* exampleBlock(QWidget* parent, PlainLabel** hint);

} // namespace qf
