#pragma once
// The drawing flags handed to every page and item drawing call. The caller
// that creates a mode owns it.

class CDataFile;

struct CDrawMode {
    // Data texts are cut to about what fits their box before they are laid
    // out (cards, thumbnails).
    bool clipText = false;
    // Data texts are drawn as plain wrapped text (a block drawn inside a
    // block item in the editor).
    bool plainText = false;
    // Output for print or cards: no design marks and no boundary outlines.
    bool outputMode = false;
    // Output to a printer or a PDF: barcodes are drawn as bars and text
    // instead of as pictures, so the file keeps them sharp and searchable.
    bool vectorOutput = false;
    // Frames without a frame line get a thin outline while not in output mode.
    bool showBoundaries = false;
    // Grid steps of page drawing; a grid is drawn when both exceed 1.
    double gridStepX = 0;
    double gridStepY = 0;
    // The open database whose image storage supplies record pictures in
    // output mode; null in the thumbnail and block-preview modes. Not owned.
    CDataFile* dataFile = nullptr;
};
