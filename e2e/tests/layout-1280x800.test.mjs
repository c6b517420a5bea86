// Long names on a screen of 1280×800.
import { describeLongNames } from "../layout-checks.mjs";

describeLongNames("1280x800");
