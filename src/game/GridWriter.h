// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <string>

// What a score card needs of the grid it is shown in: set the text of a cell, given as
// (column, row), and repaint at once. The window's grid widget implements it, so the
// rules never see a widget.
class IGridWriter {
public:
    virtual ~IGridWriter() = default;
    virtual void SetCellText(int col, int row, const std::string &text) = 0;
    virtual void RepaintNow() = 0;
};
