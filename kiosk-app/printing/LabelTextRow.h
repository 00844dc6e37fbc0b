#pragma once

#include <QString>

// One row of label text. Font, rotation and offset are fixed by the TEXT command the label
// builder writes; they are kept here only as the row's description.
struct LabelTextRow {
    QString text;
    int fontType = 9;
    int rotation = 0;
    int offsetX = 5;
};
