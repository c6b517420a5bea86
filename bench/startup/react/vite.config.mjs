// Builds the React reference page (page.jsx) into one classic script, with the app's own packages:
//   vite build --config bench/startup/react/vite.config.mjs --outDir DIR   (run from web/)
import { fileURLToPath } from "node:url";
import react from "../../../web/node_modules/@vitejs/plugin-react/dist/index.js";

const web = (path) => fileURLToPath(new URL(`../../../web/node_modules/${path}`, import.meta.url));

export default {
  root: fileURLToPath(new URL(".", import.meta.url)),
  plugins: [react()],
  logLevel: "warn",
  resolve: { alias: { react: web("react"), "react-dom": web("react-dom") } },
  build: {
    emptyOutDir: true,
    lib: {
      entry: fileURLToPath(new URL("./page.jsx", import.meta.url)),
      formats: ["iife"],
      name: "page",
      fileName: () => "page.js",
    },
    copyPublicDir: false,
  },
  define: { "process.env.NODE_ENV": JSON.stringify("production") },
};
