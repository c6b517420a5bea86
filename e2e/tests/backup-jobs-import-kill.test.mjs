// A killed web process in the first phases of an import (unpack, check).
import { describeImportKill } from "../import-kill.mjs";

describeImportKill(["unpack", "check"]);
