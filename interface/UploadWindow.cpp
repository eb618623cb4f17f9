/*
 * Exposes the component's one field to the class description by name.
 */
#include "interface/UploadWindow.h"

void UploadWindow::Describe(qv::ClassInfo<UploadWindow>& c) {
    c.Field("scalableObjects", &UploadWindow::scalableObjects);
}
