#pragma once

#include <QImage>

// The small pictures the program carries for list rows, by resource id: 130 is the
// 13 x 17 arrow of an item with sub-items; other ids are item marks. Black is the
// transparent colour of these pictures, so it comes back transparent. An id the
// program does not carry gives an empty picture (the row still counts it as an icon).
QImage ListIconPicture(int resourceId);

inline constexpr int kSubItemArrowIcon = 130;
