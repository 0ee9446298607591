// What the main window keeps of itself from one start to the next: its geometry (with its
// maximised state) and the widths of the list's columns; and where it goes when nothing is
// kept.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

struct WindowLayout {
    QByteArray geometry;      // as QWidget::saveGeometry gives it; empty for none
    QList<int> columnWidths;  // DownloadListView::ColumnWidths; empty for none

    bool operator==(const WindowLayout&) const = default;
};

// The window's place at a start with nothing kept: three quarters of the screen's available
// area but at least 900 x 600 (less only on a smaller screen), centred on it. The window is
// then maximised where a window manager does that, and stays here where none does.
QRect FirstStartGeometry(const QRect& available);
