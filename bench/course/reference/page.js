// The course benchmark's reference page, loaded in the bare window over loopback: the presented
// video as the player opens it (loaded, not playing) and, with ?pdf, page 1 of the presented PDF
// drawn by the app's own PDF.js with its worker. Reports its first paint after both as the bare
// page does.
import * as pdfjs from "pdfjs-dist/build/pdf";

pdfjs.GlobalWorkerOptions.workerSrc = "/pdf.worker.min.js";

async function drawPdf() {
  const doc = await pdfjs.getDocument({ url: "/document.pdf", standardFontDataUrl: "/standard_fonts/" }).promise;
  const page = await doc.getPage(1);
  const viewport = page.getViewport({ scale: 800 / page.getViewport({ scale: 1 }).width });
  const canvas = document.createElement("canvas");
  canvas.width = viewport.width;
  canvas.height = viewport.height;
  document.body.append(canvas);
  await page.render({ canvasContext: canvas.getContext("2d"), viewport }).promise;
}

async function show() {
  const video = document.createElement("video");
  video.preload = "auto";
  video.width = 640;
  const loaded = new Promise((resolve) => video.addEventListener("loadeddata", resolve, { once: true }));
  video.src = "/video.mp4";
  document.body.append(video);
  if (new URLSearchParams(location.search).has("pdf")) await drawPdf();
  await loaded;
  requestAnimationFrame(() =>
    requestAnimationFrame(() => window.webkit.messageHandlers.ping.postMessage(performance.timeOrigin)),
  );
}

void show();
