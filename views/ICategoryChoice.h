#pragma once
// The category the user chose in the category tree, as the grid's row filter
// reads it. The main window hands the tree to the grid through this
// interface, so the grid needs no window of its own to find it.

#include <QString>

class ICategoryChoice {
public:
    virtual ~ICategoryChoice() = default;
    // Position of the chosen category field; -1 for no choice or "All".
    virtual int filterFieldIndex() const = 0;
    // The chosen value; empty for the "Uncategorized" choice.
    virtual QString filterValue() const = 0;
};
