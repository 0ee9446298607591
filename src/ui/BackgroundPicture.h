// The list's background picture: tiled behind the rows under a translucent wash of the
// list's own base colour, so the picture shows through and the rows' text stays readable
// whatever the picture looks like.
#pragma once

#include <QColor>
#include <QPixmap>

// How much of the base colour lies over the picture (of 255).
inline constexpr int kBackgroundWashAlpha = 190;

// One tile of the background: picture with the wash of base over it.
QPixmap WashedBackgroundTile(const QPixmap& picture, const QColor& base);
