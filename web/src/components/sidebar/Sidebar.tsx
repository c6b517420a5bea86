import { Link, useLocation } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { SupportIcon } from "@/assets/icons";
import logo from "@/assets/images/bvx_logo.png";
import { Button } from "@/components/common/Button";
import { Icon } from "@/components/common/Icon";
import { cx } from "@/components/common/cx";
import { getVersion, openUrl } from "@/shell";
import { supportChatUrl } from "./contact";
import { isEntryActive, SIDEBAR_GROUPS, type SidebarEntry } from "./entries";

const tones = {
  secondary: { hover: "hover:bg-bondi/10", active: "bg-bondi/10 text-bondi", bar: "bg-bondi", fill: "fill-bondi" },
  red: {
    hover: "hover:bg-cinnabar/10",
    active: "bg-cinnabar/10 text-cinnabar",
    bar: "bg-cinnabar",
    fill: "fill-cinnabar",
  },
} as const;

function useAppVersion() {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    // Without a host (a plain browser) the call throws at once; keep the line empty then.
    Promise.resolve()
      .then(getVersion)
      .then((v) => live && setVersion(v))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return version;
}

function SidebarLink({ entry, pathname }: { entry: SidebarEntry; pathname: string }) {
  const active = isEntryActive(entry, pathname);
  const tone = tones[entry.tone];
  return (
    <li className="relative">
      {active && (
        <span
          aria-hidden="true"
          className={cx(
            "absolute top-1/2 -left-[1.5rem] h-[1.25rem] w-[0.25rem] -translate-y-1/2 rounded-r-full",
            tone.bar,
          )}
        />
      )}
      <Link
        to={entry.to}
        search={{ full: entry.full }}
        data-active={active ? "true" : "false"}
        className={cx(
          "flex items-center gap-[0.75rem] rounded-[0.5rem] px-[1rem] py-[0.75rem] text-[1.125rem] font-medium transition",
          active ? tone.active : cx("text-cape-700", tone.hover),
        )}
      >
        <Icon as={entry.icon} pathclassname={active ? tone.fill : "fill-cape-700"} />
        {entry.label}
      </Link>
    </li>
  );
}

export function Sidebar() {
  const { pathname } = useLocation();
  const version = useAppVersion();

  return (
    <aside className="scrollbar-thin fixed top-0 left-0 z-20 h-screen w-[18rem] overflow-x-hidden overflow-y-auto border-r border-cape-100 bg-white">
      <div className="h-[6rem]" aria-hidden="true" />
      {SIDEBAR_GROUPS.map((group, i) => (
        <div key={group.caption}>
          {i > 0 && <hr className="mx-[1.5rem] border-cape-100" />}
          <nav aria-label={group.caption} className="p-[1.5rem]">
            <p className="mb-[0.75rem] px-[1rem] text-[0.875rem] font-medium tracking-wider text-cape-400">
              {group.caption}
            </p>
            <ul className="flex flex-col gap-[0.25rem]">
              {group.entries.map((entry) => (
                <SidebarLink key={entry.to} entry={entry} pathname={pathname} />
              ))}
            </ul>
          </nav>
        </div>
      ))}
      <div className="h-[17.25rem]" aria-hidden="true" />
      <div className="fixed bottom-0 left-0 flex h-[17.25rem] w-[18rem] flex-col items-center justify-center gap-[1rem] border-r border-cape-100 bg-white px-[1.5rem]">
        <div className="flex w-full flex-col items-center gap-[1rem] rounded-[1rem] bg-chill/10 p-[1.25rem]">
          <img src={logo} alt="NORAVEL" className="h-[4.5rem] w-auto object-contain" />
          <Button size="small" className="w-full" onClick={() => void openUrl(supportChatUrl()).catch(() => undefined)}>
            <Icon as={SupportIcon} pathclassname="fill-white" className="size-[1.25rem]" />
            Hubungi kami
          </Button>
        </div>
        <p className="h-[1.25rem] text-[0.875rem] text-cape-400">{version !== null && `Version: ${version}`}</p>
      </div>
    </aside>
  );
}
