#pragma once
// Whether a page shows record data: at least one of its frames holds a data
// field, an Image-List image or a barcode. Such a page takes one record per
// print; a page without them is drawn once, as a heading or a background.

class CREPage;

namespace hxreports {

// False for a null page.
bool preparePrintReportBlock(const CREPage* page);

} // namespace hxreports
