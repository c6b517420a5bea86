// A killed web process in the last phases of an import (file moves, rows).
import { describeImportKill } from "../import-kill.mjs";

describeImportKill(["move", "rows"]);
