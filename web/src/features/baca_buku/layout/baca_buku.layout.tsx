import { Link } from "@tanstack/react-router";
import { RightArrowIcon } from "@/assets/icons";
import { Icon } from "@/components";

/**
 * The reader: a back link over the book's start page. The book is web content from anywhere: its
 * frame is sandboxed without same-origin (its scripts run, but reach neither the app, its storage
 * nor the bridge) and loads from the book's own host, which serves only that book's files.
 */
export function BacaBukuLayout({ src }: { src: string | null }) {
  return (
    <div className="flex h-[calc(100vh-6.063rem)] flex-col">
      <Link
        to="/dashboard/buku-digital"
        replace
        aria-label="Kembali"
        className="my-[0.5rem] ml-[2.25rem] flex size-[2.5rem] shrink-0 items-center justify-center rounded-full bg-white shadow-lg"
      >
        <Icon as={RightArrowIcon} pathclassname="fill-cape-700" className="h-[2rem] w-auto rotate-180" />
      </Link>
      <iframe
        title="book-iframe"
        className="h-full w-full border-0"
        sandbox="allow-scripts"
        src={src ?? "about:blank"}
      />
    </div>
  );
}
