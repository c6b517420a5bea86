// The second reference of the start-up benchmark: the bare window's page drawn by React (the app's
// own React and React DOM), reporting its first paint as the bare page does.
import { createRoot } from "react-dom/client";

function Page() {
  return <h1>Bare</h1>;
}

addEventListener("load", () => {
  createRoot(document.getElementById("root")).render(<Page />);
  requestAnimationFrame(() =>
    requestAnimationFrame(() => window.webkit.messageHandlers.ping.postMessage(performance.timeOrigin)),
  );
});
