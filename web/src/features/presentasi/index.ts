export { presentasiRoute } from "./routes";
export { selectInPresentation, type DataType } from "./helper/presentasi-query";
