/*
 * Registers the card descriptor with Qt's metatype system once and unwraps it from a QVariant by
 * exact type, without any conversion.
 */
#include "views/itemView.h"

void itemView::registerType() {
    static const bool registered = [] {
        qRegisterMetaType<itemView>("itemView");
        qRegisterMetaType<itemView*>("itemView*");
        return true;
    }();
    Q_UNUSED(registered)
}

itemView itemView::fromVariant(const QVariant& value) {
    if (value.userType() == qMetaTypeId<itemView>()) {
        return value.value<itemView>();
    }
    return {};
}
