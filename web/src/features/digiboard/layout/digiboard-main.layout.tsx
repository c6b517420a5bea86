import { Excalidraw, MainMenu } from "@excalidraw/excalidraw";
import { failLog } from "@/shared";
import { errorText, isWebUrl, openUrl } from "@/shell";
import "./digiboard.css";

type LinkOpenHandler = NonNullable<React.ComponentProps<typeof Excalidraw>["onLinkOpen"]>;

// A link on a drawn shape opens in the system browser, never in the app's window.
const openShapeLink: LinkOpenHandler = (element, event) => {
  event.preventDefault();
  const url = element.link ?? "";
  if (!isWebUrl(url)) return;
  openUrl(url).catch((error: unknown) => failLog(`!==== cannot open ${url}: ${errorText(error)} ====!`));
};

export const DIGIBOARD_LANGUAGE = "id-ID";

/**
 * The whiteboard. It keeps nothing: no starting scene and no change listener, so a drawing
 * lives only while the page is shown; the teacher keeps it through the export items.
 */
export function DigiboardMainLayout() {
  return (
    <div className="digiboard h-full w-full" data-testid="digiboard">
      <Excalidraw langCode={DIGIBOARD_LANGUAGE} onLinkOpen={openShapeLink}>
        <MainMenu>
          <MainMenu.Group title="Menu">
            <MainMenu.DefaultItems.Export />
            <MainMenu.DefaultItems.LoadScene />
            <MainMenu.DefaultItems.SaveAsImage />
            <MainMenu.DefaultItems.ClearCanvas />
          </MainMenu.Group>
          <MainMenu.Group title="Papan Tulis">
            <MainMenu.DefaultItems.ToggleTheme />
            <MainMenu.DefaultItems.ChangeCanvasBackground />
          </MainMenu.Group>
        </MainMenu>
      </Excalidraw>
    </div>
  );
}

export default DigiboardMainLayout;
