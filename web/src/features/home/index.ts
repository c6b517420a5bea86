export { homeStore, useHomeStore, homeAction, EMPTY_FEATURE_COUNT } from "./stores/home.store";
export type { HomeDataType, HomeStoreState } from "./stores/home.store";
export { homeQuery } from "./helper/home-query";
