// One page of the project settings sheet: it shows its part of a SheetState, hands back
// what the user entered, and names the control a failed check points at.
#pragma once

#include <QWidget>

#include <optional>

#include "control/SheetState.h"

class SheetPage : public QWidget {
  public:
    using QWidget::QWidget;

    // Copies this page's controls into state.
    virtual void Store(SheetState& state) const = 0;
    // The control a failure points at, or null when it is not on this page.
    virtual QWidget* FieldWidget(SheetField field, int index) const = 0;
};
