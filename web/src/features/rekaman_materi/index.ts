export {
  rekamanLayarStore,
  useRekamanLayarState,
  rekamanLayarAction,
  REKAMAN_NOT_FOUND,
  recoveredText,
  tellRecoveredRecordings,
} from "./stores/rekaman-layar.store";
export type { ScreenRecordType, RekamanLayarState } from "./stores/rekaman-layar.store";
