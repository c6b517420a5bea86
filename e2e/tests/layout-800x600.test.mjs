// Long names on a screen of 800×600.
import { describeLongNames } from "../layout-checks.mjs";

describeLongNames("800x600");
