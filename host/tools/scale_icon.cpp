// Build tool: writes the application icon at one size as PNG (gdk-pixbuf, bilinear-hyper scaling).
// Usage: varno-scale-icon SOURCE.png SIZE OUT.png
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE.png SIZE OUT.png\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[2]);
  GError* error = nullptr;
  GdkPixbuf* source = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!source || size <= 0) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error ? error->message : "bad size");
    return 1;
  }
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER);
  if (!scaled || !gdk_pixbuf_save(scaled, argv[3], "png", &error, nullptr)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[3], error ? error->message : "out of memory");
    return 1;
  }
  g_object_unref(scaled);
  g_object_unref(source);
  return 0;
}
