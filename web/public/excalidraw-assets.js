// The whiteboard loads its fonts, locales and other assets from here.
window.EXCALIDRAW_ASSET_PATH = "/vendor/excalidraw/";
