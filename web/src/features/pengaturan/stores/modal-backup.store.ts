import { createStore } from "@/shared";

/** A node the tree reported as chosen. */
export interface SelectedNode {
  label: string;
  value: string;
}

export interface ModalBackupStoreState {
  selectedNodes: SelectedNode[];
}

export const modalBackupStore = createStore<ModalBackupStoreState>({ selectedNodes: [] });
export const useModalBackupStore = modalBackupStore;

export const modalBackupAction = {
  setSelected(nodes: readonly SelectedNode[]): void {
    modalBackupStore.setState({ selectedNodes: nodes.map(({ label, value }) => ({ label, value })) });
  },
};
