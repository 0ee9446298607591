/*
 * Paints a translucent colour over a copy of a picture, leaving the original unchanged.
 */
#include "ui/BackgroundPicture.h"

#include <QPainter>

QPixmap WashedBackgroundTile(const QPixmap& picture, const QColor& base) {
    QPixmap tile = picture.copy();
    QPainter painter(&tile);
    QColor wash = base;
    wash.setAlpha(kBackgroundWashAlpha);
    painter.fillRect(tile.rect(), wash);
    return tile;
}
