import { Combobox, ComboboxButton, ComboboxInput, ComboboxOption, ComboboxOptions } from "@headlessui/react";
import { useMemo, useRef, useState, type ReactNode } from "react";
import { CheckIcon, ScrollIcon, type IconComponent } from "@/assets/icons";
import { Icon } from "./Icon";
import { cx } from "./cx";
import type { SelectValueType } from "@/shared";

export type { SelectValueType };

export interface SelectInputProps {
  values: SelectValueType[];
  selected?: SelectValueType | null;
  onChange?: (value: SelectValueType) => void;
  placeholder: string;
  title?: string;
  disabled?: boolean;
  size?: "big" | "small";
  full?: boolean;
  className?: string;
}

const squash = (text: string) => text.toLowerCase().replace(/\s+/g, "");

/** The values whose name contains the search text, ignoring case and white space. */
export function filterSelectValues(values: SelectValueType[], query: string): SelectValueType[] {
  const needle = squash(query);
  if (needle === "") return values;
  return values.filter((value) => squash(value.name).includes(needle));
}

export function SelectInput({
  values,
  selected,
  onChange,
  placeholder,
  title,
  disabled = false,
  size = "big",
  full = false,
  className,
}: SelectInputProps) {
  const [query, setQuery] = useState("");
  const button = useRef<HTMLButtonElement>(null);
  const shown = useMemo(() => filterSelectValues(values, query), [values, query]);

  return (
    <Combobox<SelectValueType | null>
      value={selected ?? null}
      by="id"
      disabled={disabled}
      onChange={(value) => {
        if (value) onChange?.(value);
      }}
      onClose={() => setQuery("")}
    >
      <div className={cx("relative", full ? "w-full" : "w-[20rem]")}>
        <ComboboxInput<SelectValueType | null>
          aria-label={title ?? placeholder}
          placeholder={`- ${placeholder} -`}
          displayValue={(value) => value?.name ?? ""}
          onChange={(event) => setQuery(event.target.value)}
          onClick={() => button.current?.click()}
          className={cx(
            "w-full rounded-[0.5rem] border border-cape-200 bg-white pr-[3rem] text-[1.125rem] text-cape-900 outline-none placeholder:text-cape-400 transition",
            size === "big" ? "p-[1rem]" : "px-[1rem] py-[0.5rem]",
            disabled
              ? "cursor-not-allowed bg-cape-50 text-cape-700"
              : "cursor-pointer focus:border-chill focus:ring-2 focus:ring-chill/50",
            className,
          )}
        />
        <ComboboxButton
          ref={button}
          aria-label="Buka pilihan"
          className={cx(
            "absolute inset-y-0 right-0 flex items-center px-[0.75rem]",
            disabled ? "cursor-not-allowed" : "cursor-pointer",
          )}
        >
          <Icon as={ScrollIcon} pathclassname="fill-cape-400" />
        </ComboboxButton>
      </div>
      <ComboboxOptions
        anchor={{ to: "bottom start", gap: 8 }}
        className="z-[200] mt-[0.5rem] max-h-[15rem] w-(--input-width) overflow-y-auto rounded-[0.5rem] border border-cape-100 bg-white p-[0.25rem] text-[1.125rem] shadow-lg empty:invisible"
      >
        {query !== "" && shown.length === 0 ? (
          <div className="px-[1rem] py-[0.5rem] text-cape-500">{`${title ?? ""} tidak ada!!`}</div>
        ) : (
          shown.map((value) => (
            <ComboboxOption
              key={value.id}
              value={value}
              className="group flex cursor-pointer items-center justify-between gap-[0.5rem] rounded-[0.375rem] px-[1rem] py-[0.5rem] text-cape-800 data-focus:bg-bondi/10 data-selected:bg-bondi/10 data-selected:font-medium"
            >
              {({ selected: isSelected }) => (
                <>
                  <span className="truncate">{value.name}</span>
                  {isSelected && <Icon as={CheckIcon} pathclassname="fill-bondi" className="size-[1.25rem]" />}
                </>
              )}
            </ComboboxOption>
          ))
        )}
      </ComboboxOptions>
    </Combobox>
  );
}

/** A row of labelled selects. */
export function SelectWrapper({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={cx("flex flex-wrap items-end gap-[1rem]", className)}>{children}</div>;
}

/** A select's caption with its icon. */
export function SelectTitleWrapper({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={cx("mb-[0.5rem] flex items-center gap-[0.5rem]", className)}>{children}</div>;
}

export function SelectTitleStyled({ children, className }: { children: ReactNode; className?: string }) {
  return <span className={cx("text-[1rem] font-medium text-cape-500", className)}>{children}</span>;
}

/** The usual caption: the icon, then the text. */
export function SelectTitle({ icon, children }: { icon: IconComponent; children: ReactNode }) {
  return (
    <SelectTitleWrapper>
      <Icon as={icon} pathclassname="fill-cape-500" className="size-[1.25rem]" />
      <SelectTitleStyled>{children}</SelectTitleStyled>
    </SelectTitleWrapper>
  );
}
