import type { ReactNode } from "react";
import { KelasIcon } from "@/assets/icons";
import { Button } from "./Button";
import { Icon } from "./Icon";

export interface KelasSaveHeaderProps {
  /** The class's name. */
  name: ReactNode;
  /** The button's text ("Simpan", or a loading text while saving). */
  saveText: ReactNode;
  disabled: boolean;
  onSave: () => void;
}

/** A form's head row: the class it adds to, and its Save button. */
export function KelasSaveHeader({ name, saveText, disabled, onSave }: KelasSaveHeaderProps) {
  return (
    <div className="flex items-center justify-between gap-[1rem]">
      <div className="flex items-center gap-[0.75rem]">
        <Icon as={KelasIcon} pathclassname="fill-chill" />
        <h3 className="text-[1.25rem] font-semibold text-cape-900">{name}</h3>
      </div>
      <Button size="small" disabled={disabled} dimmed={disabled} onClick={onSave}>
        {saveText}
      </Button>
    </div>
  );
}
