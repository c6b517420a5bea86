export { settingQuery } from "./helper/setting-query";
