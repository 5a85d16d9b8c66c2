/*
 * Keeps one process-wide factory, which setFactory replaces and create calls.
 */
#include "views/ICardDesigner.h"

namespace {

ICardDesigner::Factory& factory() {
    // Constructed on first use, so setFactory works even during another file's static
    // initialisation.
    static ICardDesigner::Factory installed;
    return installed;
}

} // namespace

ICardDesigner::~ICardDesigner() = default;

void ICardDesigner::setFactory(Factory f) {
    factory() = std::move(f);
}

std::unique_ptr<ICardDesigner> ICardDesigner::create(CDataFile* file, CAppSettings* settings, QWidget* parent,
                                                     int mode) {
    return factory() ? factory()(file, settings, parent, mode) : nullptr;
}
