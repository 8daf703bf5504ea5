// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// GObjects of GMime, libgsf and poppler-glib, released when their owner goes.
#include <glib-object.h>

#include <memory>

namespace quorvex::deep {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace quorvex::deep
