#pragma once
// CWaveformBars: the columns of a waveform lane at a zoom of more than one
// frame per pixel, each a bar from the peak's row to the trough's, in the
// colour of its column (the waveform's, or the selection's). The bars are
// written row by row into a picture that is drawn at once: one line per
// column through the painter cost a span per pixel, and a full lane of loud
// audio took several milliseconds a redraw. Same pixels as one cosmetic
// line per column without anti-aliasing. The editor's waveform and the
// PlayList's lanes draw through it.

#include <vector>

#include <QImage>
#include <QRgb>

class QPainter;

class CWaveformBars {
public:
    // The rows of the bars on a screen scaled by a whole factor are the
    // screen's own (inPainter's device counts that many pixels a unit);
    // 1 elsewhere, where the painter scales the picture.
    static int RowsPerUnit(const QPainter& inPainter);
    // A lane of inColumns columns, its first at x inLeft, whose rows are
    // counted in inRowsPerUnit rows a unit of the painter; no column has a
    // bar until Set gives one.
    void Begin(int inLeft, int inColumns, int inRowsPerUnit = 1);
    // The bar of column inColumn (counted from the lane's first) covers the
    // rows inFrom to inTo, both drawn, in the opaque colour inColour.
    void Set(int inColumn, int inFrom, int inTo, QRgb inColour);
    // Draws the bars given since Begin over what the painter shows.
    void Draw(QPainter& ioPainter);

private:
    // Fills the wide columns from the columns.
    void Widen(int inAcross);

    int mLeft = 0;
    int mRowsPerUnit = 1;
    std::vector<int> mTops;
    std::vector<int> mBottoms;
    std::vector<QRgb> mColours; // premultiplied; 0 where a column has no bar
    // The columns repeated once for each of the screen's pixels across one.
    std::vector<int> mWideTops;
    std::vector<int> mWideBottoms;
    std::vector<QRgb> mWideColours;
    QImage mPicture;             // reused from draw to draw
};
