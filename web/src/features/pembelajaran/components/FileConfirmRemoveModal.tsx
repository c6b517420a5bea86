import { ConfirmRemove, type ConfirmRemoveModalProps } from "./BabConfirmRemoveModal";

/** Asks before media or files go; the description may hold the item's name. */
export function FileConfirmRemoveModal(props: ConfirmRemoveModalProps) {
  return <ConfirmRemove {...props} />;
}
