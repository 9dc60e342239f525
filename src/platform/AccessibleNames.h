#pragma once

// How an assistive tool reads two kinds of control that Qt reads out by something else than what they are:
// - a drop-down list, by what it is (its accessible name, else the label whose buddy it is), with its current entry
//   as its value: Qt on Linux reads a combo box out by its current entry alone and leaves its label to a relation
//   that not every tool follows, so that three step lists read "0.1", "0.5", "1.0";
// - a frame, by its own caption (or accessible name): Qt reads a frame inside another frame out by the outer one's
//   caption, so that "Items" and "Select CV Blocks" both read "Content".
// install() puts these readings in place for every such control the program makes from then on.
namespace accessiblenames {

void install();

} // namespace accessiblenames
