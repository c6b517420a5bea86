// The splash window's own page: its picture is the page's style, drawn without the app's script or
// styles; this script only hands over to the main window.
import { scheduleSplashHandOver } from "./features/splash_screen/helper/hand-over";

scheduleSplashHandOver();
