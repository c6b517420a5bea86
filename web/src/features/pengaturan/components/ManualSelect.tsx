import { useEffect, useState } from "react";
import DropdownTreeSelectModule, { type TreeNode } from "react-dropdown-tree-select";
import "react-dropdown-tree-select/dist/styles.css";
import "./manual-select.css";
import { useDB } from "@/hooks";
import { classContentQuery, type ResultBackupType } from "@/shared";
import { MANUAL_VALUE } from "../helper/setting-constant";
import { modalBackupAction } from "../stores/modal-backup.store";

// The package is CommonJS with an ES-module default inside: bundlers differ in which one they give.
const DropdownTreeSelect =
  (DropdownTreeSelectModule as unknown as { default?: typeof DropdownTreeSelectModule }).default ??
  DropdownTreeSelectModule;

export interface ManualSelectProps {
  kelas_id: string;
}

interface Group extends TreeNode {
  children: TreeNode[];
}

/** The tree of a class: courses, books and modules; a group without items is left out. */
export function buildManualTree({ contents }: ResultBackupType): Group[] {
  const groups: Group[] = [
    {
      label: "Semua Pelajaran",
      value: MANUAL_VALUE.allPelajaran,
      expanded: true,
      children: contents.courses.map((c) => ({ label: c.name, value: `${MANUAL_VALUE.pelajaran}${c.id}` })),
    },
    {
      label: "Semua Buku Digital",
      value: MANUAL_VALUE.allBuku,
      expanded: true,
      children: contents.books.map((b) => ({ label: b.name, value: `${MANUAL_VALUE.buku}${b.id}` })),
    },
    {
      label: "Semua Modul Ajar",
      value: MANUAL_VALUE.allModul,
      expanded: true,
      children: contents.teaching_modules.map((m) => ({ label: m.name, value: `${MANUAL_VALUE.modul}${m.id}` })),
    },
  ];
  return groups.filter((g) => g.children.length > 0);
}

/** Tree multi-select of one class's parts; every change reports the chosen nodes to the store. */
export function ManualSelect({ kelas_id }: ManualSelectProps) {
  const db = useDB();
  const [data, setData] = useState<Group[]>([]);

  useEffect(() => {
    if (!db || !kelas_id) return;
    let live = true;
    classContentQuery
      .getAllContentData({ kelas_id })(db)
      .then((record) => {
        if (!live) return;
        setData(buildManualTree(record));
        // A rebuilt tree shows nothing ticked: the reported choice goes with it.
        modalBackupAction.setSelected([]);
      })
      .catch((error: unknown) => console.error(error));
    return () => {
      live = false;
    };
  }, [db, kelas_id]);

  return (
    <DropdownTreeSelect
      data={data}
      className="manual-select"
      texts={{ placeholder: "Pilih", inlineSearchPlaceholder: "Cari", noMatches: "Data tidak ada!" }}
      showPartiallySelected
      clearSearchOnChange
      inlineSearchInput
      keepOpenOnSelect
      // Always open: a dropdown inside the dialog closed again on the very click that opened it.
      showDropdown="always"
      onChange={(_current, selected) =>
        modalBackupAction.setSelected(selected.map((n) => ({ label: n.label, value: n.value })))
      }
    />
  );
}
