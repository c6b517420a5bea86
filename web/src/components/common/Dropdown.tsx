import { Menu, MenuButton, MenuItem, MenuItems } from "@headlessui/react";
import type { ReactNode } from "react";
import { DeleteIcon, EditIcon, MenuIcon, type IconComponent } from "@/assets/icons";
import { Icon } from "./Icon";
import { cx } from "./cx";

export interface DropdownItemType {
  title: string;
  icon: IconComponent;
  onClick: () => void;
}

export interface DropdownProps {
  onEdit: () => void;
  onDelete: () => void;
  editText?: string;
  newMenus?: DropdownItemType[];
}

export const menuPanelClass =
  "z-[150] w-[10rem] origin-top-right divide-y divide-cape-100 overflow-hidden rounded-[0.5rem] bg-white text-[1rem] shadow-lg ring-1 ring-black/5 outline-none " +
  "transition duration-100 ease-out data-closed:scale-95 data-closed:opacity-0 data-leave:duration-75 data-leave:ease-in";

const itemClass =
  "group flex w-full cursor-pointer items-center gap-[0.5rem] px-[1rem] py-[0.75rem] text-left text-cape-800";

export function Dropdown({ onEdit, onDelete, editText, newMenus = [] }: DropdownProps) {
  return (
    <Menu>
      <MenuButton
        aria-label="Menu"
        onClick={(e) => e.stopPropagation()}
        className="cursor-pointer rounded-[0.5rem] p-[0.25rem] transition hover:bg-cape-100 data-open:bg-cape-100"
      >
        <Icon as={MenuIcon} pathclassname="fill-cape-700" />
      </MenuButton>
      <MenuItems transition anchor={{ to: "bottom end", gap: 4 }} className={menuPanelClass}>
        <MenuItem>
          <button type="button" className={cx(itemClass, "data-focus:bg-chill/10")} onClick={onEdit}>
            <Icon as={EditIcon} pathclassname="fill-cape-600" className="size-[1.25rem]" />
            {editText ?? "Edit"}
          </button>
        </MenuItem>
        {newMenus.map((item, i) => (
          <MenuItem key={`${item.title}-${i}`}>
            <button type="button" className={cx(itemClass, "data-focus:bg-chill/10")} onClick={item.onClick}>
              <Icon as={item.icon} pathclassname="fill-cape-600" className="size-[1.25rem]" />
              {item.title}
            </button>
          </MenuItem>
        ))}
        <MenuItem>
          <button
            type="button"
            className={cx(itemClass, "data-focus:bg-cinnabar/10 data-focus:text-cinnabar")}
            onClick={onDelete}
          >
            <Icon
              as={DeleteIcon}
              pathclassname="fill-cape-600 group-data-focus:fill-cinnabar"
              className="size-[1.25rem]"
            />
            Hapus
          </button>
        </MenuItem>
      </MenuItems>
    </Menu>
  );
}

export interface DropupItemType {
  component: ReactNode;
  onClick?: () => void;
}

/**
 * The same menu opening above a trigger of the caller's choosing. `inline` keeps the menu inside
 * the trigger's own box instead of a portal (for triggers inside a dialog's stacking layer).
 */
export function Dropup({
  children,
  menus,
  label,
  inline = false,
}: {
  children: ReactNode;
  menus: DropupItemType[];
  label?: string;
  inline?: boolean;
}) {
  return (
    <Menu as="div" className={inline ? "relative" : undefined}>
      <MenuButton className="cursor-pointer" aria-label={label}>
        {children}
      </MenuButton>
      <MenuItems
        transition
        anchor={inline ? undefined : { to: "top start", gap: "0.5rem" }}
        className={cx(
          menuPanelClass,
          inline ? "absolute right-0 bottom-full mb-[0.5rem] origin-bottom-right" : "origin-bottom-left",
        )}
      >
        {menus.map((item, i) => (
          <MenuItem key={i}>
            <button type="button" className={cx(itemClass, "data-focus:bg-chill/10")} onClick={item.onClick}>
              {item.component}
            </button>
          </MenuItem>
        ))}
      </MenuItems>
    </Menu>
  );
}
